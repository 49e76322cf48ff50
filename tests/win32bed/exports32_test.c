/* norixcpr.dll's four exports called as a 32-bit Windows program calls them:
 * loaded by path, resolved by name, cdecl, from a caller that keeps the stack
 * only 4-byte aligned (as 32-bit Windows compilers do). Every call goes
 * through call_shifted, which puts the stack at each of the four 4-byte
 * alignments, fills the registers a cdecl function must keep and checks
 * afterwards that they were kept and that the callee left its arguments on
 * the stack. Prints PASS/FAIL lines and "N passed, N failed".
 *   exports32_test.exe FOLDER   (FOLDER: scratch files; norixcpr.dll beside the program) */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* call_shifted(function, shift, a, b, c, d): calls function(a, b, c, d) with
 * the stack pointer at the call 16-byte aligned less `shift`; returns EAX.
 * bed_registers_kept: EBX, ESI and EDI came back unchanged and the stack
 * pointer is where a cdecl callee leaves it. */
int call_shifted(void *function, int shift, uintptr_t a, uintptr_t b, uintptr_t c, uintptr_t d);
/* Both variables are non-static because the assembly refers to them by symbol name, with the
   leading underscore that C names carry in 32-bit Windows. */
int bed_registers_kept;
/* The stack pointer after the shift but before the four arguments are pushed. */
uintptr_t bed_stack_before_arguments;
/* ESP is rounded down to 16 and lowered by shift; the four pushes take 16 bytes more, so the call
   sees 16n - shift. With shift 4, an aligned ...F0 becomes ...EC and then ...DC. After the call,
   ESP + 16 must equal the saved value; a callee that popped its own arguments fails this. The flag
   is cleared first, so any mismatch that jumps to 1 leaves it 0. EAX is not touched after the call
   and stays the result. ESP is restored from EBP, which works whatever the shift was. */
__asm__(".text\n"
        ".globl _call_shifted\n"
        "_call_shifted:\n"
        "  pushl %ebp\n  movl %esp, %ebp\n  pushl %ebx\n  pushl %esi\n  pushl %edi\n"
        "  movl 8(%ebp), %eax\n  movl 12(%ebp), %ecx\n"
        "  andl $-16, %esp\n  subl %ecx, %esp\n"
        "  movl %esp, _bed_stack_before_arguments\n"
        "  pushl 28(%ebp)\n  pushl 24(%ebp)\n  pushl 20(%ebp)\n  pushl 16(%ebp)\n"
        "  movl $0x5A5A1111, %ebx\n  movl $0x5A5A2222, %esi\n  movl $0x5A5A3333, %edi\n"
        "  call *%eax\n"
        "  movl $0, _bed_registers_kept\n"
        "  cmpl $0x5A5A1111, %ebx\n  jne 1f\n"
        "  cmpl $0x5A5A2222, %esi\n  jne 1f\n"
        "  cmpl $0x5A5A3333, %edi\n  jne 1f\n"
        "  leal 16(%esp), %ecx\n  cmpl _bed_stack_before_arguments, %ecx\n  jne 1f\n"
        "  movl $1, _bed_registers_kept\n"
        "1:\n"
        "  leal -12(%ebp), %esp\n  popl %edi\n  popl %esi\n  popl %ebx\n  popl %ebp\n  ret\n");

static void *buffCompressToBuff, *buffDecompressToBuff, *compressFile, *unCompressFile;
/* main's loop sets shift; call() passes it on and check() prints it, so each result line names the
   alignment it ran under. */
static int passed, failed, shift;

static void check(int ok, const char *what, const char *detail) {
    if (ok) passed++; else failed++;
    printf("%s: %s (stack 16n-%d)%s%s\n", ok ? "PASS" : "FAIL", what, shift, detail ? ": " : "", detail ? detail : "");
}
static void check_code(const char *what, int expected, int actual) {
    char detail[64];
    snprintf(detail, sizeof detail, "expected %d, got %d", expected, actual);
    check(expected == actual, what, expected == actual ? NULL : detail);
}

/* All exports are called with four arguments. Under cdecl the caller removes them, so a function
   that takes two ignores the rest. A broken convention counts as an extra failure, while a kept
   one adds no pass. */
static int call(void *function, const void *a, uintptr_t b, void *c, void *d) {
    int result = call_shifted(function, shift, (uintptr_t)a, b, (uintptr_t)c, (uintptr_t)d);
    if (!bed_registers_kept) check(0, "the callee keeps EBX, ESI, EDI and leaves its arguments (cdecl)", NULL);
    return result;
}
/* The file exports answer with one byte; the rest of EAX is not theirs. */
static int call_file(void *function, const char *source, const char *destination) {
    return call(function, source, (uintptr_t)destination, NULL, NULL) & 0xFF;
}

typedef struct { unsigned char *bytes; unsigned int size; } Bytes;
/* The extra byte keeps the malloc request above zero; size records only what was asked for. */
static Bytes make(unsigned int size) { Bytes b = {malloc(size + 1), size}; return b; }
/* The fixed seed gives the same text on every run. The word is picked from bits 16 and up because
   the low bits of such a generator repeat after short periods. The last word is cut so that
   exactly size bytes are filled. */
static Bytes text_like(unsigned int size) {
    static const char *words[] = {"setup ", "norix ", "install ", "the ", "folder ", "of ", "files\r\n", "0x5C "};
    Bytes b = make(size);
    uint32_t state = 12345;
    for (unsigned int i = 0; i < size;) {
        state = state * 1103515245u + 12345u;
        const char *word = words[(state >> 16) % 8];
        for (; *word && i < size; word++) b.bytes[i++] = (unsigned char)*word;
    }
    return b;
}
/* An xorshift generator with a fixed seed. The seed must not be zero, since a zero state would
   stay zero and fill the buffer with equal bytes. */
static Bytes incompressible(unsigned int size) {
    Bytes b = make(size);
    uint32_t state = 987654321u;
    for (unsigned int i = 0; i < size; i++) { state ^= state << 13; state ^= state >> 17; state ^= state << 5; b.bytes[i] = (unsigned char)state; }
    return b;
}
/* out.size goes in as the capacity and comes back as the stream's length. The capacity leaves room
   for data that grows: 1000000 bytes get 1000000 + 20000 + 600 = 1020600. */
static Bytes compress(Bytes data) {
    Bytes out = make(data.size + data.size / 50 + 600);
    int code = call(buffCompressToBuff, data.bytes, data.size, out.bytes, &out.size);
    check_code("BuffCompressToBuff compresses", 0, code);
    return out;
}
/* out is allocated whatever the result, so the caller frees it after an error too. Its size is the
   capacity going in and the decompressed length on success. */
static int decompress(Bytes stream, unsigned int capacity, Bytes *out) {
    *out = make(capacity);
    return call(buffDecompressToBuff, stream.bytes, stream.size, out->bytes, &out->size);
}

static void buffer_round_trips(void) {
    const unsigned int sizes[] = {1, 4999, 100000, 333333, 1000000};
    for (unsigned int i = 0; i < sizeof sizes / sizeof *sizes; i++) {
        for (int kind = 0; kind < 2; kind++) {
            Bytes data = kind ? incompressible(sizes[i]) : text_like(sizes[i]);
            Bytes stream = compress(data), back;
            char what[96];
            snprintf(what, sizeof what, "%s data of %u bytes round-trips", kind ? "incompressible" : "text-like", sizes[i]);
            /* A capacity below the stream's own length is refused with -2, as buffer_errors
               checks. One byte of data makes a longer stream, so data.size alone would not do
               here. */
            int code = decompress(stream, data.size + stream.size, &back);
            /* The size is compared before memcmp, so the contents are only looked at when the
               lengths agree. */
            check(code == 0 && back.size == data.size && memcmp(back.bytes, data.bytes, data.size) == 0 &&
                  memcmp(stream.bytes, "NXQ1", 4) == 0, what, NULL);
            free(data.bytes); free(stream.bytes); free(back.bytes);
        }
    }
}

static void buffer_errors(void) {
    Bytes data = text_like(50000), stream = compress(data), out;
    unsigned char byte = 0;
    unsigned int one = 1;
    check_code("a null source is a parameter error", -2, call(buffCompressToBuff, NULL, 1, &byte, &one));
    check_code("a null capacity is a parameter error", -2, call(buffDecompressToBuff, &byte, 1, &byte, NULL));
    Bytes damaged = make(stream.size);
    memcpy(damaged.bytes, stream.bytes, stream.size);
    damaged.bytes[10] ^= 0xFF;
    /* 60000 + stream.size is above both the 50000 bytes of text and the stream's length, so the
       capacity cannot be the cause of the error. */
    check_code("a damaged block CRC is data error -1", -1, decompress(damaged, 60000 + stream.size, &out));
    free(out.bytes);
    /* Takes back the damage at byte 10, so the next result comes from the new damage alone. */
    memcpy(damaged.bytes, stream.bytes, stream.size);
    damaged.bytes[stream.size / 2] ^= 0x55;
    check_code("a damaged byte inside the block is data error -1", -1, decompress(damaged, 60000 + stream.size, &out));
    free(out.bytes);
    memcpy(damaged.bytes, "BZh", 3);
    check_code("another format's signature is data error -1", -1, decompress(damaged, 60000 + stream.size, &out));
    free(out.bytes);
    /* Only the length passed on shrinks by 5. The buffer still has room for the whole stream, and
       the copy brings back the right signature and bytes. */
    damaged.size = stream.size - 5;
    memcpy(damaged.bytes, stream.bytes, stream.size);
    check_code("a stream cut short is -7", -7, decompress(damaged, 60000 + stream.size, &out));
    free(out.bytes);
    /* This relies on the stream being shorter than 49999 bytes; otherwise the capacity rule of the
       next check would apply. */
    check_code("output one byte short is -8", -8, decompress(stream, data.size - 1, &out));
    free(out.bytes);
    check_code("a capacity below the source's length is -2", -2, decompress(stream, stream.size - 1, &out));
    free(out.bytes);
    /* The room equals the input's length, without the margin that compress() adds. */
    Bytes random = incompressible(20000), room = make(20000);
    check_code("incompressible data into its own length is -8", -8,
               call(buffCompressToBuff, random.bytes, random.size, room.bytes, &room.size));
    free(random.bytes); free(room.bytes); free(damaged.bytes); free(data.bytes); free(stream.bytes);
}

static int write_file(const char *path, Bytes data) {
    FILE *f = fopen(path, "wb");
    if (!f) return 0;
    int ok = fwrite(data.bytes, 1, data.size, f) == data.size;
    /* fclose comes first in the condition, so the file is closed even after a short write. Its
       result counts because buffered bytes may only reach the disk there. */
    return fclose(f) == 0 && ok;
}
static int file_equals(const char *path, Bytes data) {
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    /* Asks for one byte more than expected, so a longer file gives a different count instead of
       passing on a matching beginning. */
    Bytes read = make(data.size + 1);
    size_t got = fread(read.bytes, 1, data.size + 1, f);
    fclose(f);
    int same = got == data.size && memcmp(read.bytes, data.bytes, data.size) == 0;
    free(read.bytes);
    return same;
}

static void file_exports(const char *folder) {
    char raw[MAX_PATH], packed[MAX_PATH], back[MAX_PATH], absent[MAX_PATH];
    snprintf(raw, sizeof raw, "%s\\data.raw", folder);
    snprintf(packed, sizeof packed, "%s\\data.nzip", folder);
    snprintf(back, sizeof back, "%s\\data.back", folder);
    snprintf(absent, sizeof absent, "%s\\absent.nzip", folder);
    Bytes data = text_like(700000);
    check(write_file(raw, data), "the test file is written", NULL);
    check_code("CompressFile answers 1", 1, call_file(compressFile, raw, packed));
    check_code("UnCompressFile answers 1", 1, call_file(unCompressFile, packed, back));
    check(file_equals(back, data), "the file round-trips", NULL);
    /* The failing calls use the same destination, so they come after its contents have been
       compared. */
    check_code("UnCompressFile of a missing file answers 0", 0, call_file(unCompressFile, absent, back));
    /* A byte damaged in the middle of the compressed file. */
    FILE *f = fopen(packed, "r+b");
    /* The second fseek returns to the byte just read, and C requires a repositioning between
       reading and writing on an update stream. XOR with 0x55 changes any byte value. */
    if (f) { fseek(f, 40000, SEEK_SET); int c = fgetc(f); fseek(f, 40000, SEEK_SET); fputc(c ^ 0x55, f); fclose(f); }
    check_code("UnCompressFile of a damaged file answers 0", 0, call_file(unCompressFile, packed, back));
    free(data.bytes);
    DeleteFileA(raw); DeleteFileA(packed); DeleteFileA(back);
}

int main(int argc, char **argv) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, path, MAX_PATH);
    char *slash = strrchr(path, '\\');
    /* Exit code 2 means the tests could not start; 1 is kept for failed checks. */
    if (!length || !slash || argc < 2) { puts("FAIL: usage: exports32_test.exe FOLDER"); return 2; }
    /* Replaces the program's name after the last backslash, so the library is loaded by full path
       from the program's own folder. */
    strcpy(slash + 1, "norixcpr.dll");
    HMODULE library = LoadLibraryA(path);
    if (!library) { printf("FAIL: LoadLibrary %s: error %lu\n", path, GetLastError()); return 2; }
    buffCompressToBuff = (void *)GetProcAddress(library, "BuffCompressToBuff");
    buffDecompressToBuff = (void *)GetProcAddress(library, "BuffDecompressToBuff");
    compressFile = (void *)GetProcAddress(library, "CompressFile");
    unCompressFile = (void *)GetProcAddress(library, "UnCompressFile");
    if (!buffCompressToBuff || !buffDecompressToBuff || !compressFile || !unCompressFile) {
        puts("FAIL: the four exports resolve by their undecorated names");
        return 2;
    }
    /* Only labels the output: unset, empty or starting with 0 is reported as the SSE2 case. */
    const char *plain = getenv("NORIX_CODEC_PLAIN");
    printf("codec paths: %s\n", plain && plain[0] && plain[0] != '0' ? "plain (NORIX_CODEC_PLAIN)" : "SSE2 where the processor has it");
    /* Runs the whole set at shifts 0, 4, 8 and 12. */
    for (shift = 0; shift < 16; shift += 4) {
        buffer_round_trips();
        buffer_errors();
        file_exports(argv[1]);
        /* Flushing after each alignment keeps its lines even if a later one crashes the program. */
        fflush(stdout);
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
