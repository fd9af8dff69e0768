// main.cpp: Whfix, the co-author converter: the command line read once,
// then a run, or a check beside it.
#include "core/check/check.h"
#include "core/run/driver.h"
#include "whfix/whfix_check.h"
#include "whfix/whfix_program.h"

int main(int argc, char** argv) {
  velmora::Run run(argc, argv);
  velmora::WhfixProgram program;
  const velmora::Command command = velmora::ReadCommand(program.Text(), run);
  if (command.check) {
    velmora::WhfixCheck check;
    velmora::RunCheck(program, check, run, command.path);
  }
  velmora::RunRewrite(program, run, command.path, command.output);
}
