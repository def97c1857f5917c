// The smallest executable that can carry the version record: no C library, an entry point that
// only exits. scripts/fuzz-corpus.sh links it with and without the record as seeds for the
// version-record reader.
#if !defined(__x86_64__)
#error "the entry point below is written for x86-64"
#endif

extern "C" [[noreturn]] void _start() {
  asm volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
  __builtin_unreachable();
}
