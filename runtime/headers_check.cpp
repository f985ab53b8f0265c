#include "headers_check.c"
