-- The configuration script of every dialog content: its table is the one the
-- content's own folder defines ("content_items", "content_texts" and their
-- "_animations" tables).
content = dofile(GetContentRoot() .. "content.lua")
