// Entry point of the vireko executable.
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::puts("Vireko: the application shell is being built; nothing runs yet.");
    return 0;
}
