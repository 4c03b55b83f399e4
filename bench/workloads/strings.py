def main():
    s = ""
    for i in range(800000):
        s += "ab"
    count = 0
    for i in range(1600000):
        if s[i] == "b":
            count = count + 1
    return count


print(main())
