// main.cpp: Evfix, the source-name converter: the command line read once,
// then a run, or a check beside it.
#include "core/check/check.h"
#include "core/run/driver.h"
#include "evfix/evfix_check.h"
#include "evfix/evfix_program.h"

int main(int argc, char** argv) {
  velmora::Run run(argc, argv);
  velmora::EvfixProgram program(run.Status());
  const velmora::Command command = velmora::ReadCommand(program.Text(), run);
  if (command.check) {
    velmora::EvfixCheck check(program);
    velmora::RunCheck(program, check, run, command.path);
  }
  velmora::RunRewrite(program, run, command.path, command.output);
}
