/*
 * Puts a '0' between adjacent commas: the string overload sizes a worst-case buffer, lets the
 * pointer overload fill it, then trims it to the terminator.
 */
#include "cells.hpp"

#include <cstring>

void InsertZeroesIntoString(const char* source, char* destination) {
    for (const char* s = source; *s; ++s) {
        *destination++ = *s;
        if (s[0] == ',' && s[1] == ',') *destination++ = '0';
    }
    *destination = '\0';
}

std::string InsertZeroesIntoString(std::string_view source) {
    std::string src(source);
    std::string dst(src.size() * 2 + 1, '\0');
    InsertZeroesIntoString(src.c_str(), dst.data());
    dst.resize(std::strlen(dst.c_str()));
    return dst;
}
