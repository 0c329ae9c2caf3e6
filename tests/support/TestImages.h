// Real PNG files made in memory for tests, from noise so that their size stays close to the raw pixels.
#pragma once

#include <QByteArray>

namespace vireko::test {

// A width × height RGB PNG whose pixels follow from `seed`, so different seeds give different bytes.
QByteArray makePng(int width, int height, unsigned seed = 1);

}  // namespace vireko::test
