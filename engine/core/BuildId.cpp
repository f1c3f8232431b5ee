/*
 * Works out a string that identifies the running build once, then hands out the same one. On Linux
 * it searches the program's note segments for the linker's id and writes the bytes as hex; where
 * that finds nothing, it uses the date and time this source was compiled.
 */
#include "engine/core/BuildId.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <link.h>

#include <cstdio>
#include <cstring>
#endif

namespace cv {

namespace {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The first object dl_iterate_phdr reports is the program itself: its GNU build-id note, if it has one.
int ProgramBuildId(dl_phdr_info* info, size_t, void* out) {
    auto* id = static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum && id->empty(); ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            std::memcpy(&note, p, sizeof note);
            const char* name = p + sizeof note;
            // Name and description are each padded to 4 bytes: a 5-byte name takes up 8.
            const char* desc = name + ((note.n_namesz + 3) & ~3u);
            // The sizes come from the note itself, so they are checked against the segment before
            // the description is read.
            if (desc + note.n_descsz > end) break;
            // The 4 counts the name's terminating zero.
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                for (unsigned k = 0; k < note.n_descsz; ++k) {
                    char hex[3];
                    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(desc[k]));
                    *id += hex;
                }
                break;
            }
            p = desc + ((note.n_descsz + 3) & ~3u);
        }
    }
    // Non-zero ends the iteration after the first object, so a library's id is never taken for the
    // program's.
    return 1;
}
#endif

std::string Find() {
    std::string id;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    dl_iterate_phdr(ProgramBuildId, &id);
#endif
    return id.empty() ? std::string("compiled ") + __DATE__ + " " + __TIME__ : id;
}

} // namespace

const std::string& BuildId() {
    static const std::string id = Find();
    return id;
}

} // namespace cv
