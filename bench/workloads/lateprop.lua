-- The property is found by name on every read, through the class's lookup.
local Component = {}
Component.__index = function(self, name)
  if name == "Tag" then return rawget(self, "_tag") end
  return Component[name]
end
local c = setmetatable({_tag = 3}, Component)
local s = 0
for i = 1, 1000000 do
  s = s + c.Tag
end
print(s)
