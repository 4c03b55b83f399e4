#pragma once
// Storage whose elements never move: they are made in chunks of many at a
// time, so that a parse or a compile that makes a million of them asks the
// heap for a few thousand blocks, not for a million (a deque's blocks hold
// only a handful of elements as large as nodes and instruction records).

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kv {

template <class T, std::size_t ChunkSize = 256> class TStableStore {
public:
    TStableStore() = default;
    TStableStore(const TStableStore&) = delete;
    TStableStore& operator=(const TStableStore&) = delete;
    ~TStableStore() { clear(); }

    template <class... Args> T& emplace_back(Args&&... args) {
        if (FUsed == ChunkSize || FChunks.empty()) {
            FChunks.push_back(std::make_unique_for_overwrite<TChunk>());
            FUsed = 0;
        }
        T* element = new (FChunks.back()->At(FUsed)) T(std::forward<Args>(args)...);
        ++FUsed;
        ++FSize;
        return *element;
    }
    T& back() { return *std::launder(reinterpret_cast<T*>(FChunks.back()->At(FUsed - 1))); }
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }

    // Destroys every element, last first.
    void clear() {
        while (!FChunks.empty()) {
            TChunk& chunk = *FChunks.back();
            for (std::size_t i = FUsed; i-- > 0;) std::launder(reinterpret_cast<T*>(chunk.At(i)))->~T();
            FChunks.pop_back();
            FUsed = ChunkSize;
        }
        FUsed = 0;
        FSize = 0;
    }

private:
    struct TChunk {
        alignas(T) unsigned char Bytes[sizeof(T) * ChunkSize];
        void* At(std::size_t i) { return Bytes + i * sizeof(T); }
    };
    std::vector<std::unique_ptr<TChunk>> FChunks;
    std::size_t FUsed = 0;
    std::size_t FSize = 0;
};

} // namespace kv
