#include "shell/command_invoker.h"
