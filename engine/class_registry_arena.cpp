#include "engine/class_registry_arena.h"

#include <cstdint>
#include <mutex>
#include <new>

namespace kv {

namespace {

// Blocks kept for the next registry; beyond the cap they go back to the system.
struct TBlockPool {
    std::mutex FLock;
    std::vector<void*> FFree;
    static constexpr std::size_t kMaxPooled = 256; // 64 MB

    void* Take() {
        {
            std::lock_guard guard(FLock);
            if (!FFree.empty()) {
                void* block = FFree.back();
                FFree.pop_back();
                return block;
            }
        }
        return ::operator new(TsxArena::kBlockSize);
    }
    void Give(std::vector<void*>& blocks) {
        std::lock_guard guard(FLock);
        for (void* block : blocks) {
            if (FFree.size() < kMaxPooled)
                FFree.push_back(block);
            else
                ::operator delete(block);
        }
        blocks.clear();
    }
};

TBlockPool& Pool() {
    // Never destroyed: registries with static storage may outlive it otherwise.
    static TBlockPool* pool = new TBlockPool;
    return *pool;
}

} // namespace

TsxArena::~TsxArena() {
    Pool().Give(FBlocks);
    for (void* p : FLarge) ::operator delete(p);
}

void* TsxArena::AllocateSlow(std::size_t bytes, std::size_t alignment) {
    if (alignment > alignof(std::max_align_t)) throw std::bad_alloc();
    if (bytes > kBlockSize / 4) {
        void* p = ::operator new(bytes);
        FLarge.push_back(p);
        return p;
    }
    // A fresh block: the rest of the current one is given up.
    char* block = static_cast<char*>(Pool().Take());
    FBlocks.push_back(block);
    FNext = block;
    FEnd = block + kBlockSize;
    return Allocate(bytes, alignment);
}

} // namespace kv
