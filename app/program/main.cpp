// formularze: the program. Everything it does starts in the program body.
#include "app/main/program.h"

int main(int argc, char** argv)
{
    return app::RunProgram(argc, argv);
}
