#include "log_inputs.h"

#include "input_log.h"
#include "main_window.h"

void logInputs(TForm1 &window, InputLog &log)
{
    QObject::connect(&window, &TForm1::pollingStarted, &window, [&log] { log.pollingStarted(); });
    QObject::connect(&window, &TForm1::ticked, &window,
                     [&log](int shownValue, LampSet lit) { log.tick(shownValue, lit); });
}
