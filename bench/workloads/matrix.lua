local N = 200
local function newMatrix(seed)
  local m = {}
  for i = 0, N - 1 do
    local row = {}
    for j = 0, N - 1 do row[j] = (i * N + j + seed) % 17 end
    m[i] = row
  end
  return m
end
local a, b, c = newMatrix(1), newMatrix(2), newMatrix(0)
local total = 0
for i = 0, N - 1 do
  for j = 0, N - 1 do
    local s = 0
    for k = 0, N - 1 do s = s + a[i][k] * b[k][j] end
    c[i][j] = s
    total = total + s
  end
end
print(total + c[7][9])
