/* snprintf for the launcher's banner and lines: %s %d %u %c and %%. */
#include <stdio.h>

/* Where the text goes: as much as fits before the last byte, which is kept for
   the terminating zero; `length` counts the whole text all the same. */
struct sink {
    char *text;
    size_t size;
    size_t length;
};

static void put_char(struct sink *out, char c)
{
    if (out->length + 1 < out->size)
        out->text[out->length] = c;
    ++out->length;
}

static void put_string(struct sink *out, const char *s)
{
    if (s == NULL)
        s = "(null)";
    while (*s != '\0')
        put_char(out, *s++);
}

/* The processor has no divide instruction and nothing is linked to stand in for
   one: each digit is found by subtracting its power of ten. */
static const unsigned powers_of_ten[] = {1000000000u, 100000000u, 10000000u, 1000000u, 100000u,
                                         10000u,      1000u,      100u,      10u,      1u};
enum { POWERS = sizeof powers_of_ten / sizeof powers_of_ten[0] };

static void put_unsigned(struct sink *out, unsigned value)
{
    int leading = 1;
    int i;
    for (i = 0; i < POWERS; ++i) {
        const unsigned power = powers_of_ten[i];
        char digit = '0';
        while (value >= power) {
            value -= power;
            ++digit;
        }
        leading = leading && digit == '0' && power != 1;
        if (!leading)
            put_char(out, digit);
    }
}

static void put_signed(struct sink *out, int value)
{
    /* The magnitude is taken as unsigned, where that of INT_MIN fits. */
    unsigned magnitude = (unsigned)value;
    if (value < 0) {
        put_char(out, '-');
        magnitude = 0u - magnitude;
    }
    put_unsigned(out, magnitude);
}

/* A conversion it does not know is written out as it stands. */
static void put_conversion(struct sink *out, char conversion, va_list *arguments)
{
    switch (conversion) {
    case 's':
        put_string(out, va_arg(*arguments, const char *));
        break;
    case 'd':
        put_signed(out, va_arg(*arguments, int));
        break;
    case 'u':
        put_unsigned(out, va_arg(*arguments, unsigned));
        break;
    case 'c':
        put_char(out, (char)va_arg(*arguments, int));
        break;
    case '%':
        put_char(out, '%');
        break;
    default:
        put_char(out, '%');
        put_char(out, conversion);
    }
}

int RT_NAME(vsnprintf)(char *text, size_t size, const char *format, va_list arguments)
{
    struct sink out;
    va_list rest;
    out.text = text;
    out.size = size;
    out.length = 0;
    va_copy(rest, arguments);
    for (; *format != '\0'; ++format) {
        if (*format != '%')
            put_char(&out, *format);
        else if (format[1] == '\0')
            put_char(&out, '%');
        else
            put_conversion(&out, *++format, &rest);
    }
    va_end(rest);
    if (size > 0)
        text[out.length < size ? out.length : size - 1] = '\0';
    return (int)out.length;
}

int RT_NAME(snprintf)(char *text, size_t size, const char *format, ...)
{
    va_list arguments;
    int length;
    va_start(arguments, format);
    length = RT_NAME(vsnprintf)(text, size, format, arguments);
    va_end(arguments);
    return length;
}
