local function longestCollatz(limit)
  local best = 0
  local i = 1
  while i < limit do
    local n = i
    local steps = 0
    while n ~= 1 do
      if n % 2 == 0 then
        n = n // 2
      else
        n = 3 * n + 1
      end
      steps = steps + 1
    end
    if steps > best then best = steps end
    i = i + 1
  end
  return best
end
print(longestCollatz(100000))
