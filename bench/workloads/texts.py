def main():
    n = 0
    for i in range(1, 200001):
        t = 'item' + str(i)
        n = n + len(t)
    s = ''
    for i in range(1, 20001):
        s = s + 'x'
    return n + len(s)

print(main())
