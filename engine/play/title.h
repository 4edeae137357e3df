// The title picture (slot 3) sharpening out of dark blocks, standing a second and dissolving;
// both programs' set-up runs it. Blocks for about 2.3 s, presenting its own frames.
#pragma once

void title_transition();
