// main.cpp: Whfix, the co-author converter.
#include "core/run/driver.h"
#include "whfix/whfix_program.h"

int main(int argc, char** argv) {
  velmora::Run run(argc, argv);
  velmora::WhfixProgram program;
  velmora::RunRewrite(program, run);
}
