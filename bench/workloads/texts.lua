local n = 0
for i = 1, 200000 do
  local t = 'item' .. tostring(i)
  n = n + #t
end
local s = ''
for i = 1, 20000 do
  s = s .. 'x'
end
print(n + #s)
