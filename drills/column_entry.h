// Column answer entry: the answer typed digit by digit from the right under the rule.
#pragma once

// Builds the answer in Answer from up to three digits written into columns 44, 43 and 42 of
// row 13; Enter ends it early. Leaves the cursor at row 14, column 1.
void ColumnAnswerEntry();
