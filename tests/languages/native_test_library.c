/* A native library for the call bridge's tests: one or more functions per
 * type family, each computing something from its arguments so that a value
 * passed with the wrong width, sign or kind shows in the result. */

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#define KVT_EXPORT __attribute__((visibility("default")))

/* ---- integers of each size */

KVT_EXPORT int32_t kvt_add_int32(int32_t a, int32_t b) {
    return a + b;
}
KVT_EXPORT uint32_t kvt_half_uint32(uint32_t a) {
    return a / 2;
}
KVT_EXPORT int32_t kvt_offset_int8(int8_t a, int32_t b) {
    return a + b;
}
KVT_EXPORT int32_t kvt_offset_uint8(uint8_t a, int32_t b) {
    return a + b;
}
KVT_EXPORT int32_t kvt_offset_int16(int16_t a, int32_t b) {
    return a + b;
}
KVT_EXPORT int32_t kvt_offset_uint16(uint16_t a, int32_t b) {
    return a + b;
}
KVT_EXPORT int64_t kvt_twice_int64(int64_t a) {
    return 2 * a;
}
KVT_EXPORT int8_t kvt_int8_of(int32_t a) {
    return (int8_t)a;
}
KVT_EXPORT uint8_t kvt_uint8_of(int32_t a) {
    return (uint8_t)a;
}
KVT_EXPORT int16_t kvt_int16_of(int32_t a) {
    return (int16_t)a;
}
KVT_EXPORT uint16_t kvt_uint16_of(int32_t a) {
    return (uint16_t)a;
}

/* Eight integer-class and nine float-class arguments, more of each than
 * there are registers for them: the last ones travel on the stack. */
KVT_EXPORT double kvt_sum_many(int8_t a, int16_t b, int32_t c, int64_t d, uint8_t e, uint16_t f, uint32_t g,
                               double h, float i, double j, double k, double l, double m, double n, double o,
                               double p, int32_t q) {
    return (double)a + b + c + (double)d + e + f + g + h + i + j + k + l + m + n + o + p + q;
}

/* ---- Booleans and characters */

KVT_EXPORT bool kvt_not(bool a) {
    return !a;
}
KVT_EXPORT unsigned char kvt_upper_char(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}
KVT_EXPORT uint16_t kvt_next_wide_char(uint16_t c) {
    return c + 1;
}

/* ---- floats, date-times, comp and currency */

KVT_EXPORT double kvt_mul_double(double a, double b) {
    return a * b;
}
KVT_EXPORT float kvt_half_float(float a) {
    return a / 2;
}
KVT_EXPORT double kvt_add_days(double date, int32_t days) {
    return date + days;
}
KVT_EXPORT int64_t kvt_twice_comp(int64_t a) {
    return 2 * a;
}
/* Currency is the value times 10000 in a 64-bit integer. */
KVT_EXPORT int64_t kvt_currency_add(int64_t a, int64_t b) {
    return a + b;
}

/* ---- strings in */

KVT_EXPORT int32_t kvt_strlen8(const char* s) {
    return s ? (int32_t)strlen(s) : -1;
}
KVT_EXPORT int32_t kvt_strlen16(const uint16_t* s) {
    if (!s) return -1;
    int32_t n = 0;
    while (s[n]) ++n;
    return n;
}

struct kvt_short_string {
    uint8_t length;
    char chars[255];
};

KVT_EXPORT int32_t kvt_short_length(const struct kvt_short_string* s) {
    return s->length;
}
KVT_EXPORT struct kvt_short_string kvt_short_upper(const struct kvt_short_string* s) {
    struct kvt_short_string r = *s;
    for (int i = 0; i < r.length; ++i)
        if (r.chars[i] >= 'a' && r.chars[i] <= 'z') r.chars[i] -= 32;
    return r;
}

/* ---- strings out */

KVT_EXPORT const char* kvt_greeting8(void) {
    return "gr\xC3\xBC\xC3\x9F"
           "e";
}
static const uint16_t kGreeting16[] = {'g', 'r', 0xFC, 0xDF, 'e', 0};
KVT_EXPORT const uint16_t* kvt_greeting16(void) {
    return kGreeting16;
}
KVT_EXPORT const void* kvt_null(void) {
    return NULL;
}

/* Writes "out" and a terminating zero into a caller's buffer. */
KVT_EXPORT int32_t kvt_fill_utf16(uint16_t* buffer, int32_t capacity) {
    static const uint16_t text[] = {'o', 'u', 't', 0};
    if (capacity < 4) return 0;
    memcpy(buffer, text, sizeof text);
    return 3;
}

/* ---- pointers and records by reference */

KVT_EXPORT const void* kvt_identity(const void* p) {
    return p;
}
KVT_EXPORT const char* kvt_pointer_offset(const char* p, int32_t n) {
    return p + n;
}

struct kvt_record {
    int32_t id;
    double amount;
    char name[16];
};

KVT_EXPORT void kvt_record_fill(struct kvt_record* r, int32_t id) {
    r->id = id;
    r->amount = r->amount * 2;
    strcpy(r->name, "filled");
}

/* ---- variants: the platform's 24-byte variant record */

struct kvt_variant {
    uint16_t vt;
    uint16_t reserved1, reserved2, reserved3;
    union {
        int32_t integer;
        double real;
        const uint16_t* text;
        uint64_t raw[2];
    };
};

KVT_EXPORT int32_t kvt_variant_kind(const struct kvt_variant* v) {
    return v->vt;
}
KVT_EXPORT double kvt_variant_real(const struct kvt_variant* v) {
    return v->real;
}
/* An OLE string holds its length in bytes just before its characters; both
 * the length and the terminating zero must be there. */
KVT_EXPORT int32_t kvt_variant_text_length(const struct kvt_variant* v) {
    if (v->vt != 8) return -1;
    uint32_t bytes;
    memcpy(&bytes, (const char*)v->text - 4, 4);
    return kvt_strlen16(v->text) * 2 == (int32_t)bytes ? (int32_t)bytes / 2 : -2;
}
KVT_EXPORT struct kvt_variant kvt_variant_of_int(int32_t a) {
    struct kvt_variant v = {0};
    v.vt = 3;
    v.integer = a;
    return v;
}
KVT_EXPORT struct kvt_variant kvt_variant_of_text(void) {
    struct kvt_variant v = {0};
    v.vt = 8;
    v.text = kGreeting16;
    return v;
}
KVT_EXPORT struct kvt_variant kvt_variant_of_kind(uint16_t kind) {
    struct kvt_variant v = {0};
    v.vt = kind;
    return v;
}

/* ---- state: the count of calls, kept while the library stays loaded */

static int32_t calls;
KVT_EXPORT int32_t kvt_count_calls(int32_t ignored) {
    (void)ignored;
    return ++calls;
}

/* ---- arguments by reference, as scripts' var arguments pass them */

KVT_EXPORT void kvt_ref_add_int32(int32_t* a, int32_t b) {
    *a += b;
}
/* A byte cell is two bytes wide. */
KVT_EXPORT void kvt_ref_next_char(uint16_t* c) {
    *c += 1;
}
KVT_EXPORT void kvt_ref_half_double(double* a) {
    *a /= 2;
}
KVT_EXPORT void kvt_ref_twice_int64(int64_t* a) {
    *a *= 2;
}
/* Currency: the value times 10000. */
KVT_EXPORT int64_t kvt_ref_currency_raw(int64_t* a) {
    int64_t raw = *a;
    *a += 10000;
    return raw;
}
KVT_EXPORT void kvt_ref_not(bool* a) {
    *a = !*a;
}
/* A text variable: the address of a pointer to its characters. */
static const uint16_t kReplaced16[] = {'n', 'e', 'w', 0};
KVT_EXPORT int32_t kvt_ref_replace_text(const uint16_t** s) {
    int32_t n = kvt_strlen16(*s);
    *s = kReplaced16;
    return n;
}
KVT_EXPORT void kvt_ref_upper_pchar(uint16_t** s) {
    for (uint16_t* p = *s; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p -= 32;
}
KVT_EXPORT void kvt_variant_set_int(struct kvt_variant* v, int32_t a) {
    v->vt = 3;
    v->integer = a;
}
