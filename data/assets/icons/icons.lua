-- The inventory's icons, by item name: "standard" for the bar and the held
-- item, "large" for close looks. 0 the picture "icons/images/icons_pr_<name>.png",
-- 1 "icons/images/icons_pr_<name>large.png", 2 the picture in a bag, 3 the
-- picture in a polaroid (both of the persistent "auxilary" manager).
return {
    { name = "sample_lantern", standard = 0, large = 1 },
    { name = "sample_seeds", standard = 2, large = 1 },
    { name = "sample_photo", standard = 3, large = 1 },
    -- Gathered in parts: the bar shows how many are found.
    { name = "sample_amulet", standard = 0, large = 1 },
    -- The sample location's key (from two pieces of the search) and gem.
    { name = "sample_key", standard = 0, large = 1 },
    { name = "sample_gem", standard = 2, large = 1 },
}
