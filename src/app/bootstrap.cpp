#include "app/bootstrap.h"

#include <QApplication>

namespace velmora {

int runApplication(int argc, char **argv)
{
    QApplication app(argc, argv);
    return 0;
}

} // namespace velmora
