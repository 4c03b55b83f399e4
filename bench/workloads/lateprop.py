class Component:
    def __init__(self):
        self._tag = 3

    def __getattr__(self, name):
        # Found by name on every read, as a late-bound member is.
        if name == "Tag":
            return self._tag
        raise AttributeError(name)


def main():
    v = Component()
    s = 0
    for i in range(1, 1000001):
        s = s + v.Tag
    return s

print(main())
