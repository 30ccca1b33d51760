-- The notebook's pages, in order: the heading of each one's index entry,
-- its texts and its pictures (from "gui/notebook_pages/images/"), each
-- picture optionally shifted from the centre of its region.
surface = {
    notebook_pages = {
        { heading = "notebook@hdg@page1", txt_content_1 = "notebook@pgc@page1_1", txt_content_2 = "notebook@pgc@page1_2",
          txt_content_3 = "notebook@pgc@page1_3",
          pic_content_4 = "page1.png" },
        { heading = "notebook@hdg@page2", txt_content_1 = "notebook@pgc@page2_1", pic_content_2 = "page2.png",
          pic_content_2_shift_x = 10, pic_content_2_shift_y = -10 },
        { heading = "notebook@hdg@page3", txt_content_4 = "notebook@pgc@page3_1", pic_content_1 = "page3.png" },
    },
}
