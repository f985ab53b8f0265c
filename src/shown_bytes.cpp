/*
 * Escapes control bytes in one pass into a buffer the caller sizes; text that a first scan finds
 * free of them is handed back uncopied.
 */
#include "shown_bytes.h"

#include <string.h>

static const char hex_digits[] = "0123456789abcdef";

static bool is_control_byte(unsigned char byte)
{
    // The byte is unsigned, so those of a UTF-8 sequence, 0x80 and up, do not compare as negative
    // and pass unescaped.
    return byte < ' ' || byte == 0x7f;
}

/* The letter of the escapes that C writes as a backslash and a letter. */
static char escape_letter(unsigned char byte)
{
    return byte == '\n' ? 'n' : byte == '\t' ? 't' : byte == '\r' ? 'r' : '\0';
}

size_t show_bytes(const char *bytes, size_t length, char *shown)
{
    size_t at = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (!is_control_byte(byte)) {
            shown[at++] = static_cast<char>(byte);
            continue;
        }
        shown[at++] = '\\';
        char letter = escape_letter(byte);
        if (letter != '\0') {
            shown[at++] = letter;
            continue;
        }
        shown[at++] = 'x';
        // High half first, and a leading zero kept: 0x1b gives "\x1b", 0x01 gives "\x01".
        shown[at++] = hex_digits[byte >> 4];
        shown[at++] = hex_digits[byte & 0xf];
    }
    shown[at] = '\0';
    return at;
}

const char *shown_text(const char *text, char *shown)
{
    size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i)
        if (is_control_byte(static_cast<unsigned char>(text[i]))) {
            // Starts again from the first byte, as the scan copied nothing.
            show_bytes(text, length, shown);
            return shown;
        }
    return text;
}
