def new_matrix(seed):
    m = []
    for i in range(200):
        row = []
        for j in range(200):
            row.append((i * 200 + j + seed) % 17)
        m.append(row)
    return m


def main():
    a = new_matrix(1)
    b = new_matrix(2)
    c = new_matrix(0)
    total = 0
    for i in range(200):
        for j in range(200):
            s = 0
            for k in range(200):
                s = s + a[i][k] * b[k][j]
            c[i][j] = s
            total = total + s
    return total + c[7][9]


print(main())
