// The compiled-in team table: one row per TeamId 0..243. The nations, clubs
// and their leagues are the demo's own fictional ones; rows 200..243 are the
// game's fixed special rows.
#include "modes/team_database.h"

// Gives each team its fixed data by position: the row index is the TeamId, so inserting, removing
// or reordering a row shifts the ids after it, and code elsewhere uses id numbers directly, such
// as 202..218 and 229. After the two names, rows 0..63 carry their own id in the second number and
// 173 in the third. From row 64 on, the second is -1 and the third is the id minus 64 up to row
// 229 (row 200 has 136), then stays at 166. Rows 238..243 have an empty short name.
const TeamTableRow kTeamTable[kTeamTableRows] = {
    {"Aldoria", "ALD", 0, 0, 173, 0x0000},  // 0
    {"Belmark", "BEL", 1, 1, 173, 0x0000},  // 1
    {"Caravell", "CAR", 2, 2, 173, 0x0000},  // 2
    {"Dunmore", "DUN", 3, 3, 173, 0x0000},  // 3
    {"Estrava", "EST", 4, 4, 173, 0x0000},  // 4
    {"Fennick", "FEN", 5, 5, 173, 0x0000},  // 5
    {"Galvora", "GAL", 6, 6, 173, 0x0000},  // 6
    {"Hestia", "HES", 7, 7, 173, 0x0000},  // 7
    {"Istrel", "IST", 8, 8, 173, 0x0000},  // 8
    {"Jorvania", "JOR", 9, 9, 173, 0x0000},  // 9
    {"Kelmoor", "KEL", 10, 10, 173, 0x0000},  // 10
    {"Lusandra", "LUS", 11, 11, 173, 0x0000},  // 11
    {"Marvellia", "MAR", 12, 12, 173, 0x0000},  // 12
    {"Norvik", "NOR", 13, 13, 173, 0x0000},  // 13
    {"Ostrelia", "OST", 14, 14, 173, 0x0000},  // 14
    {"Pellona", "PEL", 15, 15, 173, 0x0000},  // 15
    {"Quarnel", "QUA", 16, 16, 173, 0x0000},  // 16
    {"Rostavia", "ROS", 17, 17, 173, 0x0000},  // 17
    {"Solmere", "SOL", 18, 18, 173, 0x0000},  // 18
    {"Tarvonia", "TAR", 19, 19, 173, 0x0000},  // 19
    {"Ulmeria", "ULM", 20, 20, 173, 0x0000},  // 20
    {"Valdora", "VAL", 21, 21, 173, 0x0000},  // 21
    {"Westmarch", "WES", 22, 22, 173, 0x0000},  // 22
    {"Xandria", "XAN", 23, 23, 173, 0x0000},  // 23
    {"Yselle", "YSE", 24, 24, 173, 0x0000},  // 24
    {"Zorvath", "ZOR", 25, 25, 173, 0x0000},  // 25
    {"Ambrell", "AMB", 26, 26, 173, 0x0000},  // 26
    {"Brisca", "BRI", 27, 27, 173, 0x0000},  // 27
    {"Corvane", "COR", 28, 28, 173, 0x0000},  // 28
    {"Delmira", "DEL", 29, 29, 173, 0x0000},  // 29
    {"Eskara", "ESK", 30, 30, 173, 0x0000},  // 30
    {"Faloria", "FAL", 31, 31, 173, 0x0000},  // 31
    {"Grenvale", "GRE", 32, 32, 173, 0x0000},  // 32
    {"Halvard", "HAL", 33, 33, 173, 0x0000},  // 33
    {"Ivrenne", "IVR", 34, 34, 173, 0x0000},  // 34
    {"Jastova", "JAS", 35, 35, 173, 0x0000},  // 35
    {"Kornel", "KOR", 36, 36, 173, 0x0000},  // 36
    {"Lavessa", "LAV", 37, 37, 173, 0x0000},  // 37
    {"Mirovia", "MIR", 38, 38, 173, 0x0000},  // 38
    {"Nestrel", "NES", 39, 39, 173, 0x0000},  // 39
    {"Orlanda", "ORL", 40, 40, 173, 0x0000},  // 40
    {"Pravia", "PRA", 41, 41, 173, 0x0000},  // 41
    {"Quellia", "QUE", 42, 42, 173, 0x0000},  // 42
    {"Ravonne", "RAV", 43, 43, 173, 0x0000},  // 43
    {"Sarkesh", "SAR", 44, 44, 173, 0x0000},  // 44
    {"Tolvena", "TOL", 45, 45, 173, 0x0000},  // 45
    {"Umbria Nova", "UMN", 46, 46, 173, 0x0000},  // 46
    {"Verrane", "VER", 47, 47, 173, 0x0000},  // 47
    {"Wendmark", "WEN", 48, 48, 173, 0x0000},  // 48
    {"Yarrow Isles", "YAI", 49, 49, 173, 0x0000},  // 49
    {"Zaleska", "ZAL", 50, 50, 173, 0x0000},  // 50
    {"Arvenia", "ARV", 51, 51, 173, 0x0000},  // 51
    {"Borvania", "BOR", 52, 52, 173, 0x0000},  // 52
    {"Celdara", "CEL", 53, 53, 173, 0x0000},  // 53
    {"Drovania", "DRO", 54, 54, 173, 0x0000},  // 54
    {"Elvaria", "ELV", 55, 55, 173, 0x0000},  // 55
    {"Forsa", "FOR", 56, 56, 173, 0x0000},  // 56
    {"Old Aldoria", "ALA", 0, 57, 173, 0x0000},  // 57
    {"Old Belmark", "BEB", 1, 58, 173, 0x0000},  // 58
    {"Old Caravell", "CAC", 2, 59, 173, 0x0000},  // 59
    {"Old Dunmore", "DUD", 3, 60, 173, 0x0000},  // 60
    {"Old Estrava", "ESE", 4, 61, 173, 0x0000},  // 61
    {"Old Fennick", "FEF", 5, 62, 173, 0x0000},  // 62
    {"Old Galvora", "GAG", 6, 63, 173, 0x0000},  // 63
    {"Ashford FC", "ASH", 0, -1, 0, 0x0000},  // 64
    {"Brackley Wanderers", "BRW", 1, -1, 1, 0x0000},  // 65
    {"Calderwick Athletic", "CAA", 2, -1, 2, 0x0000},  // 66
    {"Dunhollow Rangers", "DUR", 3, -1, 3, 0x0000},  // 67
    {"Eastmere City", "EAC", 4, -1, 4, 0x0000},  // 68
    {"Farrowdale FC", "FAR", 5, -1, 5, 0x0000},  // 69
    {"Glenport Wanderers", "GLW", 6, -1, 6, 0x0000},  // 70
    {"Harwick Athletic", "HAA", 7, -1, 7, 0x0000},  // 71
    {"Ironbridge Rangers", "IRR", 8, -1, 8, 0x0000},  // 72
    {"Jessop City", "JEC", 9, -1, 9, 0x0000},  // 73
    {"Kingsreach FC", "KIN", 10, -1, 10, 0x0000},  // 74
    {"Larkhill Wanderers", "LAW", 11, -1, 11, 0x0000},  // 75
    {"Millbrook Athletic", "MIA", 12, -1, 12, 0x0000},  // 76
    {"Northgate Rangers", "NOT", 13, -1, 13, 0x0000},  // 77
    {"Oakhurst City", "OAC", 14, -1, 14, 0x0000},  // 78
    {"Pendlebury FC", "PEN", 15, -1, 15, 0x0000},  // 79
    {"Queensferry Wanderers", "QUW", 16, -1, 16, 0x0000},  // 80
    {"Redcliffe Athletic", "REA", 17, -1, 17, 0x0000},  // 81
    {"Stonebury Rangers", "STR", 18, -1, 18, 0x0000},  // 82
    {"Thornbury City", "THC", 19, -1, 19, 0x0000},  // 83
    {"Upperton FC", "UPP", 20, -1, 20, 0x0000},  // 84
    {"Valemouth Wanderers", "VAW", 21, -1, 21, 0x0000},  // 85
    {"Westhaven Athletic", "WEA", 22, -1, 22, 0x0000},  // 86
    {"Yarmouth Vale Rangers", "YAV", 23, -1, 23, 0x0000},  // 87
    {"Ambleside City", "AMC", 24, -1, 24, 0x0000},  // 88
    {"Bramwell FC", "BRA", 25, -1, 25, 0x0000},  // 89
    {"Coldstream Wanderers", "COW", 26, -1, 26, 0x0000},  // 90
    {"Dalesford Athletic", "DAA", 27, -1, 27, 0x0000},  // 91
    {"Elmstead Rangers", "ELR", 28, -1, 28, 0x0000},  // 92
    {"Fairholt City", "FAC", 29, -1, 29, 0x0000},  // 93
    {"Greywater FC", "GRY", 30, -1, 30, 0x0000},  // 94
    {"Highcombe Wanderers", "HIW", 31, -1, 31, 0x0000},  // 95
    {"Ivybridge Athletic", "IVA", 32, -1, 32, 0x0000},  // 96
    {"Kestrel Bay Rangers", "KEB", 33, -1, 33, 0x0000},  // 97
    {"Lindenfield City", "LIC", 34, -1, 34, 0x0000},  // 98
    {"Marlow Cross FC", "MAC", 35, -1, 35, 0x0000},  // 99
    {"Netherby Wanderers", "NEW", 36, -1, 36, 0x0000},  // 100
    {"Oldcastle Athletic", "OLA", 37, -1, 37, 0x0000},  // 101
    {"Portwell Rangers", "POR", 38, -1, 38, 0x0000},  // 102
    {"Ravensby City", "RAC", 39, -1, 39, 0x0000},  // 103
    {"Saltmarsh FC", "SAL", 40, -1, 40, 0x0000},  // 104
    {"Tidewell Wanderers", "TIW", 41, -1, 41, 0x0000},  // 105
    {"Underhill Athletic", "UNA", 42, -1, 42, 0x0000},  // 106
    {"Vinecourt Rangers", "VIR", 43, -1, 43, 0x0000},  // 107
    {"Wolverby City", "WOC", 44, -1, 44, 0x0000},  // 108
    {"Alder Port FC", "ALP", 45, -1, 45, 0x0000},  // 109
    {"Blackmoor Wanderers", "BLW", 46, -1, 46, 0x0000},  // 110
    {"Crestfield Athletic", "CRA", 47, -1, 47, 0x0000},  // 111
    {"Deepdale Rangers", "DER", 48, -1, 48, 0x0000},  // 112
    {"Easthollow City", "EAT", 49, -1, 49, 0x0000},  // 113
    {"Foxton FC", "FOX", 50, -1, 50, 0x0000},  // 114
    {"Goldmere Wanderers", "GOW", 51, -1, 51, 0x0000},  // 115
    {"Hollowell Athletic", "HOA", 52, -1, 52, 0x0000},  // 116
    {"Irongate Rangers", "IRN", 53, -1, 53, 0x0000},  // 117
    {"Juniper Heath City", "JUH", 54, -1, 54, 0x0000},  // 118
    {"Kilbride FC", "KIL", 55, -1, 55, 0x0000},  // 119
    {"Longmere Wanderers", "LOW", 56, -1, 56, 0x0000},  // 120
    {"Moorfield Athletic", "MOA", 0, -1, 57, 0x0000},  // 121
    {"Newhaven Rangers", "NER", 1, -1, 58, 0x0000},  // 122
    {"Orchard Vale City", "ORV", 2, -1, 59, 0x0000},  // 123
    {"Pinewood FC", "PIN", 3, -1, 60, 0x0000},  // 124
    {"Quarry Bank Wanderers", "QUB", 4, -1, 61, 0x0000},  // 125
    {"Riverton Athletic", "RIA", 5, -1, 62, 0x0000},  // 126
    {"Silverdale Rangers", "SIR", 6, -1, 63, 0x0000},  // 127
    {"Tallowmere City", "TAC", 7, -1, 64, 0x0000},  // 128
    {"Umberleigh FC", "UMB", 8, -1, 65, 0x0000},  // 129
    {"Verity Wanderers", "VEW", 9, -1, 66, 0x0000},  // 130
    {"Whitcombe Athletic", "WHA", 10, -1, 67, 0x0000},  // 131
    {"Yewbridge Rangers", "YER", 11, -1, 68, 0x0000},  // 132
    {"Zephyr Bay City", "ZEB", 12, -1, 69, 0x0000},  // 133
    {"Arden FC", "ARD", 13, -1, 70, 0x0000},  // 134
    {"Bellhaven Wanderers", "BEW", 14, -1, 71, 0x0000},  // 135
    {"Castlemere Athletic", "CAT", 15, -1, 72, 0x0000},  // 136
    {"Drakeford Rangers", "DRR", 16, -1, 73, 0x0000},  // 137
    {"Eldermoor City", "ELC", 17, -1, 74, 0x0000},  // 138
    {"Fernhill FC", "FER", 18, -1, 75, 0x0000},  // 139
    {"Galeport Wanderers", "GAW", 19, -1, 76, 0x0000},  // 140
    {"Heathcote Athletic", "HEA", 20, -1, 77, 0x0000},  // 141
    {"Islington Vale Rangers", "ISV", 21, -1, 78, 0x0000},  // 142
    {"Jarrowby City", "JAC", 22, -1, 79, 0x0000},  // 143
    {"Kingsmoor FC", "KIG", 23, -1, 80, 0x0000},  // 144
    {"Lowestead Wanderers", "LOE", 24, -1, 81, 0x0000},  // 145
    {"Marshfield Athletic", "MAA", 25, -1, 82, 0x0000},  // 146
    {"Northbrook Rangers", "NOH", 26, -1, 83, 0x0000},  // 147
    {"Otterburn City", "OTC", 27, -1, 84, 0x0000},  // 148
    {"Pebblemoor FC", "PEB", 28, -1, 85, 0x0000},  // 149
    {"Quillford Wanderers", "QUL", 29, -1, 86, 0x0000},  // 150
    {"Rookwood Athletic", "ROA", 30, -1, 87, 0x0000},  // 151
    {"Stanmere Rangers", "STN", 31, -1, 88, 0x0000},  // 152
    {"Thistlebury City", "THS", 32, -1, 89, 0x0000},  // 153
    {"Upminster Vale FC", "UPV", 33, -1, 90, 0x0000},  // 154
    {"Valeford Wanderers", "VAE", 34, -1, 91, 0x0000},  // 155
    {"Wrenfield Athletic", "WRA", 35, -1, 92, 0x0000},  // 156
    {"Ashbourne Rangers", "ASR", 36, -1, 93, 0x0000},  // 157
    {"Birchgate City", "BIC", 37, -1, 94, 0x0000},  // 158
    {"Cobbleton FC", "COB", 38, -1, 95, 0x0000},  // 159
    {"Dovercourt Wanderers", "DOW", 39, -1, 96, 0x0000},  // 160
    {"Emberly Athletic", "EMA", 40, -1, 97, 0x0000},  // 161
    {"Falconridge Rangers", "FAO", 41, -1, 98, 0x0000},  // 162
    {"Grimsworth City", "GRC", 42, -1, 99, 0x0000},  // 163
    {"Hartlepoole FC", "HAR", 43, -1, 100, 0x0000},  // 164
    {"Inverkeld Wanderers", "INW", 44, -1, 101, 0x0000},  // 165
    {"Jadeport Athletic", "JAA", 45, -1, 102, 0x0000},  // 166
    {"Kettering Vale Rangers", "KEV", 46, -1, 103, 0x0000},  // 167
    {"Lanterby City", "LAC", 47, -1, 104, 0x0000},  // 168
    {"Merriweather FC", "MER", 48, -1, 105, 0x0000},  // 169
    {"Nettlefield Wanderers", "NET", 49, -1, 106, 0x0000},  // 170
    {"Oxbridge Athletic", "OXA", 50, -1, 107, 0x0000},  // 171
    {"Plumstead Rangers", "PLR", 51, -1, 108, 0x0000},  // 172
    {"Quenby City", "QUC", 52, -1, 109, 0x0000},  // 173
    {"Rosewater FC", "ROE", 53, -1, 110, 0x0000},  // 174
    {"Sunderby Wanderers", "SUW", 54, -1, 111, 0x0000},  // 175
    {"Tamworth Cross Athletic", "TAW", 55, -1, 112, 0x0000},  // 176
    {"Ullapool Bay Rangers", "ULB", 56, -1, 113, 0x0000},  // 177
    {"Vickerby City", "VIC", 0, -1, 114, 0x0000},  // 178
    {"Westerlea FC", "WET", 1, -1, 115, 0x0000},  // 179
    {"Yelverton Wanderers", "YEW", 2, -1, 116, 0x0000},  // 180
    {"Zennor Athletic", "ZEA", 3, -1, 117, 0x0000},  // 181
    {"Applecross Rangers", "APR", 4, -1, 118, 0x0000},  // 182
    {"Brightwater City", "BRC", 5, -1, 119, 0x0000},  // 183
    {"Cinderford FC", "CIN", 6, -1, 120, 0x0000},  // 184
    {"Dunwick Wanderers", "DUW", 7, -1, 121, 0x0000},  // 185
    {"Eastbourne Vale Athletic", "EAV", 8, -1, 122, 0x0000},  // 186
    {"Fallowfield Rangers", "FAW", 9, -1, 123, 0x0000},  // 187
    {"Glassmoor City", "GLC", 10, -1, 124, 0x0000},  // 188
    {"Hawksmoor FC", "HAW", 11, -1, 125, 0x0000},  // 189
    {"Ingleby Wanderers", "INL", 12, -1, 126, 0x0000},  // 190
    {"Juneford Athletic", "JUA", 13, -1, 127, 0x0000},  // 191
    {"Knightsbridge Vale Rangers", "KNV", 14, -1, 128, 0x0000},  // 192
    {"Lyndhurst City", "LYC", 15, -1, 129, 0x0000},  // 193
    {"Mossgrove FC", "MOS", 16, -1, 130, 0x0000},  // 194
    {"Nightingale Wanderers", "NIW", 17, -1, 131, 0x0000},  // 195
    {"Oakenshaw Athletic", "OAA", 18, -1, 132, 0x0000},  // 196
    {"Penrose Rangers", "PER", 19, -1, 133, 0x0000},  // 197
    {"Quayside City", "QUY", 20, -1, 134, 0x0000},  // 198
    {"Redmarsh FC", "RED", 21, -1, 135, 0x0000},  // 199
    {"QRV United", "QRU", 22, -1, 136, 0x0000},  // 200
    {"ZQ United", "ZQU", 23, -1, 137, 0x0000},  // 201
    {"World All-Stars", "WOA", 109, -1, 138, 0x0000},  // 202
    {"European All-Stars", "EUA", 109, -1, 139, 0x0000},  // 203
    {"North American All-Stars", "NOA", 109, -1, 140, 0x0000},  // 204
    {"South American All-Stars", "SOA", 109, -1, 141, 0x0000},  // 205
    {"Asia Oceanian All-Stars", "ASO", 109, -1, 142, 0x0000},  // 206
    {"African All-Stars", "AFA", 109, -1, 143, 0x0000},  // 207
    {"Vardel League Youth Squad", "VAD", 109, -1, 144, 0x0000},  // 208
    {"Vardel League Veterans", "VAA", 109, -1, 145, 0x0000},  // 209
    {"Galacticos", "GAA", 109, -1, 146, 0x0000},  // 210
    {"The Jaguars", "JAG", 109, -1, 147, 0x0000},  // 211
    {"The Oxen", "OXE", 109, -1, 148, 0x0000},  // 212
    {"The Goliaths", "GOL", 109, -1, 149, 0x0000},  // 213
    {"Little Rascals", "LIR", 109, -1, 150, 0x0000},  // 214
    {"The Lefties", "LEF", 109, -1, 151, 0x0000},  // 215
    {"Gli Pelati", "GLP", 109, -1, 152, 0x0000},  // 216
    {"Goalies", "GOA", 109, -1, 153, 0x0000},  // 217
    {"VL United", "VLU", 109, -1, 154, 0x0000},  // 218
    {"Canuch", "CAN", 109, -1, 155, 0x0000},  // 219
    {"Rawore", "RAW", 109, -1, 156, 0x0000},  // 220
    {"JAPAN_RESERVE", "JAP", 109, -1, 157, 0x0000},  // 221
    {"VardelLeague Default", "VAG", 109, -1, 158, 0x0000},  // 222
    {"VardelLeague Hide1", "VAH", 109, -1, 159, 0x0000},  // 223
    {"VardelLeague Hide2", "VAU", 109, -1, 160, 0x0000},  // 224
    {"VardelLeague Hide3", "VAI", 109, -1, 161, 0x0000},  // 225
    {"VardelLeague Hide4", "VAO", 109, -1, 162, 0x0000},  // 226
    {"VardelLeague Hide5", "VAP", 109, -1, 163, 0x0000},  // 227
    {"Vardel League New Face", "VAN", 109, -1, 164, 0x0000},  // 228
    {"Solid Color", "SOC", 109, -1, 165, 0x0000},  // 229
    {"Un belonging", "UNB", 109, -1, 166, 0x0000},  // 230
    {"Other", "OTH", 109, -1, 166, 0x0000},  // 231
    {"Edit Player", "EDP", 109, -1, 166, 0x0000},  // 232
    {"Edit Player for Club", "EDT", 109, -1, 166, 0x0000},  // 233
    {"VL My Team", "VLM", 109, -1, 166, 0x0000},  // 234
    {"VLicon", "VLI", 109, -1, 166, 0x0000},  // 235
    {"FC Cosmo", "COS", 109, -1, 166, 0x0000},  // 236
    {"Rookie", "ROO", 109, -1, 166, 0x0000},  // 237
    {"VardelLeague Hide", "", 109, -1, 166, 0x0000},  // 238
    {"Edit VardelLeague", "", 109, -1, 166, 0x0000},  // 239
    {"Edit VardelLeague 1", "", 109, -1, 166, 0x0000},  // 240
    {"Edit VardelLeague 2", "", 109, -1, 166, 0x0000},  // 241
    {"MyTeam", "", 109, -1, 166, 0x0000},  // 242
    {"HisTeam", "", 109, -1, 166, 0x0000},  // 243
};
