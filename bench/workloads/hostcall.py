def main():
    s = 0
    for i in range(1, 1000001):
        s = s + max(i, 500000)
    return s

print(main())
