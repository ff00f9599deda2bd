/* svg2png: rasterise SVG pictures with SDL2_image (the same nanosvg path the game uses).
 *   svg2png IN.svg OUT.png                 one picture at its own size
 *   svg2png --sheet OUT.png COLS CELL IN... a labelled contact sheet on a checkerboard
 */
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Loads pictures with SDL2_image and saves them as PNG, either one at its own size or many scaled
   into a grid. main starts the SDL libraries, picks the mode from the arguments, shuts the
   libraries down and exits with the mode's return value. */
static int one(const char *in, const char *out) {
    SDL_Surface *s = IMG_Load(in);
    if (!s) { fprintf(stderr, "load %s: %s\n", in, IMG_GetError()); return 1; }
    if (IMG_SavePNG(s, out) != 0) { fprintf(stderr, "save %s: %s\n", out, IMG_GetError()); SDL_FreeSurface(s); return 1; }
    printf("%s %dx%d\n", in, s->w, s->h);
    SDL_FreeSurface(s);
    return 0;
}

static int sheet(const char *out, int cols, int cell, int n, char **ins) {
    const int label = 18;
    /* Rounds up so a partly filled last row gets its space: 7 pictures in 3 columns need (7 + 2) /
       3 = 3 rows. */
    int rows = (n + cols - 1) / cols;
    SDL_Surface *dst = SDL_CreateRGBSurfaceWithFormat(0, cols * cell, rows * (cell + label), 32, SDL_PIXELFORMAT_RGBA32);
    if (!dst) return 1;
    for (int y = 0; y < dst->h; y += 8)
        for (int x = 0; x < dst->w; x += 8) {
            SDL_Rect r = {x, y, 8, 8};
            int c = ((x / 8 + y / 8) & 1) ? 0xb0 : 0x90;
            SDL_FillRect(dst, &r, SDL_MapRGB(dst->format, c, c, c));
        }
    /* Without this font the sheet is still drawn, just without labels. */
    TTF_Font *font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 11);
    int bad = 0;
    for (int i = 0; i < n; ++i) {
        int cx = (i % cols) * cell, cy = (i / cols) * (cell + label);
        SDL_Surface *s = IMG_Load(ins[i]);
        /* A picture that fails to load leaves its cell empty and turns the result into 1, but the
           rest are still drawn. */
        if (!s) { fprintf(stderr, "load %s: %s\n", ins[i], IMG_GetError()); bad = 1; continue; }
        /* Fits the longer side into the cell less a 2-pixel margin on each side, enlarging at most
           twice. With a cell of 68, a 128x64 picture gets k = 0.5 and becomes 64x32, while a 16x8
           one is held from 4 to 2 and becomes 32x16. */
        double k = (double)(cell - 4) / (s->w > s->h ? s->w : s->h);
        if (k > 2.0) k = 2.0;
        SDL_Rect r = {cx + 2, cy + 2, (int)(s->w * k), (int)(s->h * k)};
        /* Blending lets the checkerboard show through transparent pixels. */
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_BlitScaled(s, NULL, dst, &r);
        if (font) {
            const char *base = strrchr(ins[i], '/');
            base = base ? base + 1 : ins[i];
            SDL_Color white = {0, 0, 0, 255};
            SDL_Surface *t = TTF_RenderUTF8_Blended(font, base, white);
            if (t) { SDL_Rect tr = {cx + 2, cy + cell, t->w, t->h}; SDL_BlitSurface(t, NULL, dst, &tr); SDL_FreeSurface(t); }
        }
        SDL_FreeSurface(s);
    }
    IMG_SavePNG(dst, out);
    SDL_FreeSurface(dst);
    return bad;
}

int main(int argc, char **argv) {
    if (SDL_Init(0) != 0) return 1;
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    int rc;
    if (argc >= 5 && strcmp(argv[1], "--sheet") == 0)
        rc = sheet(argv[2], atoi(argv[3]), atoi(argv[4]), argc - 5, argv + 5);
    else if (argc == 3)
        rc = one(argv[1], argv[2]);
    else { fprintf(stderr, "usage: svg2png IN.svg OUT.png | --sheet OUT.png COLS CELL IN...\n"); rc = 2; }
    TTF_Quit(); IMG_Quit(); SDL_Quit();
    return rc;
}
