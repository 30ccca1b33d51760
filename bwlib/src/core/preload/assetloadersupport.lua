-- The words a batch loader's description is written in. The loader binds
-- GetNextFile, _AddFiles, _StartAtlas, _EndAtlas, SetFlags and Start before
-- this runs. A description is an array of masks (a name prefix; a leading "-"
-- removes the names again; one trailing "*" means nothing), functions to call
-- and nested descriptions.

-- Hands every name under files to the loader one at a time. "file" (like
-- "exclude" below) is a global that a description's functions may read.
function DoAddFiles(files, exclude, recurse)
  file = ""
  while true do
    file = GetNextFile(files, file, recurse)
    if file == "" then break end
    _AddFiles(file, exclude, false)
  end
end

function CleanFiles(files)
  if string.sub(files, -1) == "*" then
    return string.sub(files, 1, -2)
  end
  return files
end

-- Add and Exclude stay in the folder itself; the Tree forms go below it.
function Add(files)
  DoAddFiles(CleanFiles(files), false, false)
end

function AddTree(files)
  DoAddFiles(CleanFiles(files), false, true)
end

function Exclude(files)
  DoAddFiles(CleanFiles(files), true, false)
end

function ExcludeTree(files)
  DoAddFiles(CleanFiles(files), true, true)
end

-- A nested description whose images are packed into one atlas, named by its
-- field "name" (a generated name when it has none).
function AsAtlas(t)
  local name = t.name or ""
  return function()
    _StartAtlas(name)
    Load(t)
    _EndAtlas()
  end
end

-- A plain mask takes the whole tree under its prefix.
function HandleMask(mask)
  local kind = type(mask)
  if kind ~= "string" and kind ~= "number" then
    error("a description holds masks, functions and tables, not a " .. kind .. " value", 0)
  end
  exclude = false
  if string.sub(mask, 1, 1) == "-" then
    mask = string.sub(mask, 2)
    exclude = true
  end
  DoAddFiles(CleanFiles(mask), exclude, true)
end

-- In array order: ipairs, since the order of pairs changes from run to run.
function Load(t)
  for _, entry in ipairs(t) do
    local kind = type(entry)
    if kind == "table" then
      Load(entry)
    elseif kind == "function" then
      entry()
    else
      HandleMask(entry)
    end
  end
end
