// The programs' operator new: buffers of 2 MiB or more are aligned to 2 MiB and the kernel
// is asked to back them with transparent huge pages.
//
// The large buffers (a picture's indexes, a chunk's bytes) are written whole soon after
// they are made, and with 4 KiB pages each page costs a fault on its first write: on a
// virtual machine that is several microseconds, more than the writing itself. A huge page
// costs one fault for 2 MiB. The advice changes nothing on a system without transparent
// huge pages, or with them always on. Smaller requests go to malloc as before.
//
// Linked into the programs only, not into the libraries: the tests and the sanitizer
// builds keep the standard allocator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

void* Allocate(std::size_t size) {
    for (;;) {
        void* memory = nullptr;
        if (size >= HugePage && size <= SIZE_MAX - HugePage) {
            const std::size_t rounded = (size + HugePage - 1) & ~(HugePage - 1);
            memory = std::aligned_alloc(HugePage, rounded);
            if (memory != nullptr)
                (void)madvise(memory, rounded, MADV_HUGEPAGE); // advice: small pages if refused
        } else {
            memory = std::malloc(size == 0 ? 1 : size);
        }
        if (memory != nullptr)
            return memory;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

} // namespace

// The library's own nothrow and array forms call these; its aligned forms use
// aligned_alloc and free, as these do.
void* operator new(std::size_t size) {
    return Allocate(size);
}

void* operator new[](std::size_t size) {
    return Allocate(size);
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
