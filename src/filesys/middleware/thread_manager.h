// The middleware's server manager and thread manager.
#pragma once

int adxm_exec_main();
