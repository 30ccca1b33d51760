local m = CreateNamedMessage(1, "x"); getmetatable(m).__gc(m); print(m.name)
