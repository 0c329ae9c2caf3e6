// Real PNG files made in memory for tests: uncompressed, so their size and content are under control.
#pragma once

#include <QByteArray>

namespace vireko::test {

// A width × height RGB PNG whose pixels follow from `seed`, so different seeds give different bytes.
QByteArray makePng(int width, int height, unsigned seed = 1);

}  // namespace vireko::test
