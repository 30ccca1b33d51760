-- The locations of each chapter, chapter 0 first. A chapter's countdown
-- grows with its number of locations.
-- Chapter 0 holds the sample's two screens, so that the map marks them.
game_locations = {
  { "sample_room", "sample_hall" },
  { "harbour", "lighthouse" },
  { "lighthouse", "keeper_house" },
  { "keeper_house", "cliff_path" },
  { "cliff_path", "old_mill" },
  { "old_mill", "village_square" },
  { "village_square", "church_tower" },
  { "church_tower", "crypt" },
  { "harbour", "lighthouse_top" },
}
