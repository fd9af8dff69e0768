// main.cpp: Evfix, the source-name converter.
#include "core/run/driver.h"
#include "evfix/evfix_program.h"

int main(int argc, char** argv) {
  velmora::Run run(argc, argv);
  velmora::EvfixProgram program(run.Status());
  velmora::RunRewrite(program, run);
}
