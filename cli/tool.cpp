/*
 * Two shared text streams on standard output and standard error, each made on first use.
 */
#include "cli/tool.h"

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}
