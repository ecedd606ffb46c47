/* A small shared library that script tests call through "呼び出せ": integer
 * arguments and results, and text buffers the functions write into. */
#include <string.h>

/* Adds two integers. */
int vt_add(int a, int b) {
    return a + b;
}

/* Upper-cases the ASCII letters of the buffer in place; returns how many it
 * changed. Bytes of two-byte characters are left alone. */
int vt_upper(char* text) {
    int changed = 0;
    for (unsigned char* p = (unsigned char*)text; *p; ++p) {
        if (*p >= 0x80) {
            /* a lead byte of the system code page: skip its trail byte too */
            if (p[1]) ++p;
            continue;
        }
        if (*p >= 'a' && *p <= 'z') {
            *p = (unsigned char)(*p - 'a' + 'A');
            ++changed;
        }
    }
    return changed;
}

/* Fills the buffer with `count` asterisks (at most 1023, which the caller's
 * buffer always holds) and returns the count written. */
int vt_fill(char* text, int count) {
    if (count < 0) count = 0;
    if (count > 1023) count = 1023;
    memset(text, '*', (size_t)count);
    text[count] = '\0';
    return count;
}

/* Appends the two bytes of "あ" in code page 932 to the buffer; returns the
 * new length in bytes. */
int vt_append_a(char* text) {
    size_t n = strlen(text);
    text[n] = (char)0x82;
    text[n + 1] = (char)0xA0;
    text[n + 2] = '\0';
    return (int)(n + 2);
}

/* Five digits in the order they were passed: a*10000 + b*1000 + c*100 + d*10 + e. */
int vt_order(int a, int b, int c, int d, int e) {
    return a * 10000 + b * 1000 + c * 100 + d * 10 + e;
}
