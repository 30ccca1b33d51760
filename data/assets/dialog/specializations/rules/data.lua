-- The pages of the rules book, in order. Only the first record of a page is
-- shown (its Image, relative to this folder, and its Text as the caption).
return {
    { Title = "Looking around",
      Records = { { Text = "Click a place to look closer; the HUD keeps the list of what to find.",
                    Image = "images/page1.png", Thumbnail = "images/page1_small.png" } } },
    { Title = "Hints",
      Records = { { Text = "This caption stays hidden: the page has no picture.", Image = "", Thumbnail = "" } } },
    { Title = "Jewel boards",
      Records = { { Text = "Match three jewels to turn their tiles gold.", Image = "images/page3.png",
                    Thumbnail = "images/page3_small.png" },
                  { Text = "A second record is read but never shown.", Image = "images/page1.png",
                    Thumbnail = "" } } },
}
