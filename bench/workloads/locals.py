def longest_collatz(limit):
    best = 0
    i = 1
    while i < limit:
        n = i
        steps = 0
        while n != 1:
            if n % 2 == 0:
                n = n // 2
            else:
                n = 3 * n + 1
            steps = steps + 1
        if steps > best:
            best = steps
        i = i + 1
    return best


print(longest_collatz(100000))
