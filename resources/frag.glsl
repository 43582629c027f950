#version 120

uniform sampler2D tex0;
uniform vec2 resolution;
uniform float resolutionScale;
uniform float timer;

// Samples the frame's texture at this fragment's place in the window.
void main()
{
    gl_FragColor = texture2D(tex0, gl_FragCoord.xy / resolution);
}
