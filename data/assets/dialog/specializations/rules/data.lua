-- The pages of the rules book, in order, one for each kind of play of the
-- chapter. Only the first record of a page is shown (its Image, relative to
-- this folder, and its Text as the caption).
local function page(title, number, text)
    return { Title = title, Records = { { Text = text, Image = "images/page" .. number .. ".png",
                                          Thumbnail = "images/page" .. number .. "_small.png" } } }
end
return {
    page("Looking around", 1, "Click the objects the list below names; a key may lie in pieces. The room, the hall and its cabinet each hide a jewel shard."),
    page("Objects and doors", 2, "Found tools go to the inventory. A locked door opens with its tool there; elsewhere click the tool, then its place."),
    page("Hints", 3, "The Hints button makes an object still to find sparkle and fills again with time. In the room, a click on a bare spot points out a key piece."),
    page("The Time", 8, "Clicks all over a search cost time: \"!-30!\" is 30 seconds taken off the chapter's Time, not points."),
    page("Jewel boards", 4, "Swap to match three and turn every tile gold in time. A match breaks a rock, the next turns its tile gold. Points stay with a win."),
    page("Puzzles", 5, "Pipes turn on a click; jigsaw pieces are turned, then dragged. The Map button leaves a puzzle."),
    page("Close-ups", 6, "Sort the pairs into drawers, pick from the shelf, click the lock's code; Close leaves."),
    page("The shore", 7, "Click the shells as they drift by before they leave the screen."),
}
