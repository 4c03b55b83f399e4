class Component:
    def __init__(self, owner):
        self.owner = owner
        self._tag = 0

    @property
    def tag(self):
        return self._tag

    @tag.setter
    def tag(self, value):
        self._tag = value

    def free(self):
        self.owner = None


def main():
    s = 0
    for i in range(1, 200001):
        c = Component(None)
        c.tag = i % 1000
        s = s + c.tag
        c.free()
    return s

print(main())
