#include "app/startup.h"

int main(int argc, char** argv)
{
    return kvn::runKavren(argc, argv);
}
