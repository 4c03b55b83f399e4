local parts = {}
for i = 1, 800000 do parts[#parts + 1] = "ab" end
local s = table.concat(parts)
local count = 0
for i = 1, 1600000 do
  if string.sub(s, i, i) == "b" then count = count + 1 end
end
print(count)
