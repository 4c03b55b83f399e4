#pragma once
// Storage whose elements never move: they are made in chunks of many at a
// time, so that a parse or a compile that makes a million of them asks the
// heap for a few thousand blocks, not for a million (a deque's blocks hold
// only a handful of elements as large as nodes and instruction records).
// Chunks double in size up to a bulk block (bulk_memory.h): a small unit
// keeps a chunk or two of the heap, a large one fills whole huge pages.

#include "engine/bulk_memory.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace kv {

template <class T, std::size_t FirstChunk = 256> class TStableStore {
public:
    TStableStore() = default;
    TStableStore(const TStableStore&) = delete;
    TStableStore& operator=(const TStableStore&) = delete;
    ~TStableStore() { clear(); }

    template <class... Args> T& emplace_back(Args&&... args) {
        if (FChunks.empty() || FUsed == FChunks.back().Capacity) AddChunk();
        T* element = new (FChunks.back().At(FUsed)) T(std::forward<Args>(args)...);
        ++FUsed;
        ++FSize;
        return *element;
    }
    T& back() { return *std::launder(reinterpret_cast<T*>(FChunks.back().At(FUsed - 1))); }
    std::size_t size() const { return FSize; }
    bool empty() const { return FSize == 0; }

    // Destroys every element, last first.
    void clear() {
        while (!FChunks.empty()) {
            TChunk& chunk = FChunks.back();
            for (std::size_t i = FUsed; i-- > 0;) std::launder(reinterpret_cast<T*>(chunk.At(i)))->~T();
            FreeBulk(chunk.Bytes, chunk.Size, alignof(T));
            FChunks.pop_back();
            if (!FChunks.empty()) FUsed = FChunks.back().Capacity;
        }
        FUsed = 0;
        FSize = 0;
    }

private:
    struct TChunk {
        unsigned char* Bytes;
        std::size_t Size; // in bytes
        std::size_t Capacity;
        void* At(std::size_t i) { return Bytes + i * sizeof(T); }
    };

    void AddChunk() {
        std::size_t bytes = FirstChunk * sizeof(T);
        if (!FChunks.empty())
            bytes = std::max(bytes, std::min(FChunks.back().Size * 2, kBulkBlockSize));
        FChunks.reserve(FChunks.size() + 1);
        auto* block = static_cast<unsigned char*>(AllocateBulk(bytes, alignof(T)));
        FChunks.push_back(TChunk{block, bytes, bytes / sizeof(T)});
        FUsed = 0;
    }

    std::vector<TChunk> FChunks;
    std::size_t FUsed = 0;
    std::size_t FSize = 0;
};

} // namespace kv
