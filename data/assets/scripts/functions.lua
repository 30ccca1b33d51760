-- Helpers shared by the game's data scripts.

-- The table a data file returns; an empty table when the file is missing,
-- fails to run or returns something else.
function LoadOptionalScriptTable(path)
    local ok, result = pcall(dofile, path)
    if ok and type(result) == "table" then
        return result
    end
    return {}
end
