-- The pages in reading order, from the folder "pages/".
return { "page1.png", "page2.png", "page3.png" }
