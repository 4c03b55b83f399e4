local s = 0
for i = 1, 1000000 do
  s = s + math.max(i, 500000)
end
print(s)
