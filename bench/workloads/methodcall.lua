local Component = {}
Component.__index = Component
function Component.create(owner) return setmetatable({owner = owner, tag = 0}, Component) end
function Component:setTag(v) self.tag = v end
function Component:getTag() return self.tag end
function Component:free() self.owner = nil end

local s = 0
for i = 1, 200000 do
  local c = Component.create(nil)
  c:setTag(i % 1000)
  s = s + c:getTag()
  c:free()
end
print(s)
