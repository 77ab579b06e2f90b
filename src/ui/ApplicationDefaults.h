#pragma once

// What the first record form sets for the whole program and what stays in force after it closes:
// yellow hints shown after 100 ms and kept for 7 seconds, and Brazilian dates and numbers, so that
// short dates read day/month/four-digit year. Running it again changes nothing.
void applyApplicationDefaults();
